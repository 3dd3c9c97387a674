# The face shaping filter draws on the filter tests' GL fixture.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engine/filter_framework/filter_fixture.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engine/filter_framework)

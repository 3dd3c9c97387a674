# The loader is checked on the filter tests' GL fixture.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engine/filter_framework/filter_fixture.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engine/filter_framework)
# JPEG test images are written with the same library the engine reads them with.
target_link_libraries(${name} PRIVATE PkgConfig::JPEG)

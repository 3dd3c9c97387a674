# The filter helpers of the framework's tests (a render context kept loaded) serve here too.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../../filter_framework/filter_fixture.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../../filter_framework)

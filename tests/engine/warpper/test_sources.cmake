# The filter helpers of the framework's tests (a render context that keeps the driver loaded) serve
# the face data handler's makeup-filter switch.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../filter_framework/filter_fixture.cpp)

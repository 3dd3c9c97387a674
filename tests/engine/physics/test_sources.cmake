# Model files built byte by byte, as the model reader's tests build them, for bodies made from what
# the real model components load.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../rendering/pod/pod_file_fixture.cpp)

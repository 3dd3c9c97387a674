# Model files built byte by byte, as the model reader's tests build them.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../rendering/pod/pod_file_fixture.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../rendering/pod)

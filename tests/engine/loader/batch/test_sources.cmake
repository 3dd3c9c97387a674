# Model files for the batches' model nodes, written as the model reader's tests write them.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../rendering/pod/pod_file_fixture.cpp)

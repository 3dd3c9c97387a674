# Model files built byte by byte, as the model reader's tests build them.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../rendering/pod/pod_file_fixture.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../rendering/pod)
# The glTF animation tests read the model case's files as the script under tools/ writes them.
target_compile_definitions(${name} PRIVATE AE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

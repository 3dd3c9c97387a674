# The filter tests' GL helpers and the synthetic face frames shared by the face filters' tests.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../filter_framework/filter_fixture.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/../face_frame_fixture.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)

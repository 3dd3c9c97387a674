# Image-sequence containers for the textures that show sequence frames, made as the asset tests
# make them.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../base/assets/seq_fixture.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../base/assets)

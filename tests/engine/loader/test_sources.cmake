# The glTF animation tests read the model case's files as the script under tools/ writes them.
target_compile_definitions(${name} PRIVATE AE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The packer's work is a library of the tool (tools/shader_packer).
target_link_libraries(${name} PRIVATE shader_packer_core)

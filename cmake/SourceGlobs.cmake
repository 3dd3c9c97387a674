# Sources are picked up by folder, so adding a file to a subsystem folder needs no edit here.
# ae_glob_sources(<out-var> <dir>...) collects *.cpp and *.c below each directory.
function(ae_glob_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

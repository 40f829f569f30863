# Warnings for every target of the project, and the layers of src/.

option(INHIBITION_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

# The project's warnings, set per target so that no outside code gets them.
function(inhibition_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(INHIBITION_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A layer of src/: the library built from one folder, or a room of a layer
# built from one of its subfolders ("study/engine"). Its headers are reached
# as "<folder>/<header>.h" through an include root that holds that folder
# alone, so a target sees the headers of the layers and rooms it links and no
# others. The alias inhibition::<folder> names it, "/" written "::".
function(inhibition_layer target folder)
  string(REPLACE "/" "_" root_name ${folder})
  set(root ${PROJECT_BINARY_DIR}/layers/${root_name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  string(REPLACE "/" "::" alias ${folder})
  add_library(inhibition::${alias} ALIAS ${target})
  inhibition_warnings(${target})
endfunction()

# Warnings for every target of the project, and the layers of src/.

option(INHIBITION_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

# The project's warnings, set per target so that no outside code gets them.
function(inhibition_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(INHIBITION_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A layer of src/: the library built from one folder. Its headers are reached
# as "<folder>/<header>.h" through an include root that holds that folder
# alone, so a target sees the headers of the layers it links and no others.
# The alias inhibition::<folder> names the layer.
function(inhibition_layer target folder)
  set(root ${PROJECT_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  add_library(inhibition::${folder} ALIAS ${target})
  inhibition_warnings(${target})
endfunction()

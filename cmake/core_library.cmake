# Everything above the platform: one core library whose parts are the module
# folders, listed from the lowest floor up (a folder includes only folders
# before it). The desktop build and the web build both make it so.
set(MOSA_MODULES patterns objects engine controls base generators demo effects app editor)
set(MOSA_CORE_SOURCES)
foreach(module ${MOSA_MODULES})
  file(GLOB module_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${module}/*.cpp)
  list(APPEND MOSA_CORE_SOURCES ${module_sources})
endforeach()
add_library(mosa_core STATIC ${MOSA_CORE_SOURCES})
target_include_directories(mosa_core PUBLIC ${CMAKE_SOURCE_DIR})

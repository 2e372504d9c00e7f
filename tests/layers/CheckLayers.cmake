cmake_minimum_required(VERSION 3.25)
# Reads every source file's includes and fails when a folder reaches up to a layer above it, when
# the two programs at the top include each other, when a layer below the window includes Qt, or
# when gyvar-cli reaches past the session into the link (it may only ask the system's port list
# to describe a device).
# Run as: cmake -DSOURCE_DIR=<repo> -P CheckLayers.cmake
#
# The rank of each folder: a folder may include its own files and those of lower rank only. The
# virtual unit stands beside the link (it plays the unit at the other end of the cable), so it
# may use the link's framing and the record, and the session may use it to start a simulated unit.
set(ranks base=0 record=1 link=2 sim=3 session=4 window=5 cli=5)
set(qt_free base record link sim session)
set(cli_link_allowed link/SystemPorts.h)

foreach(entry IN LISTS ranks)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 folder)
  list(GET pair 1 rank)
  set(rank_${folder} ${rank})
endforeach()

set(faults "")
foreach(entry IN LISTS ranks)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 folder)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h"
       "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" included "${line}")
      string(REGEX MATCH "^[^/]+" top "${included}")
      if(DEFINED rank_${top} AND NOT top STREQUAL folder)
        if(rank_${top} GREATER rank_${folder})
          list(APPEND faults "${source}: ${included} is in a higher layer")
        elseif(rank_${top} EQUAL rank_${folder})
          list(APPEND faults "${source}: ${included} is beside it, not below")
        endif()
      endif()
      if(folder STREQUAL "cli" AND top STREQUAL "link" AND NOT included IN_LIST cli_link_allowed)
        list(APPEND faults "${source}: ${included} is the link: gyvar-cli drives the unit through the session")
      endif()
      if(folder IN_LIST qt_free AND included MATCHES "^(Q[A-Za-z]+|qt[a-z]*/)")
        list(APPEND faults "${source}: ${included} is Qt, in a layer without Qt")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that break the layers:\n  ${text}")
endif()

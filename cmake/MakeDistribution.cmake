# cmake -DPROGRAM_DIR=... -DDIST_DIR=... -DDEMO_DIR=... -P MakeDistribution.cmake
#
# The install source: one flat directory holding what the installer copies,
# the program files and language files as in the program directory and the
# demo songs (with their licence and sources) beside them, not in SONGS000.
# seqdeck.desktop is written at configure time with the directory's own path.
file(MAKE_DIRECTORY ${DIST_DIR})
file(GLOB drivers ${PROGRAM_DIR}/midi_*.drv)
file(GLOB languages ${PROGRAM_DIR}/*.txl)
file(GLOB demos ${DEMO_DIR}/*)
foreach(file ${PROGRAM_DIR}/seqdeck ${PROGRAM_DIR}/seqdeck.cfg ${drivers} ${languages} ${demos})
  # copy keeps the permissions, so the program stays executable.
  file(COPY ${file} DESTINATION ${DIST_DIR})
endforeach()

# Renders the manual page MANUAL as plain text into OUTPUT, with DOS line ends:
#   cmake -DGROFF=groff -DMANUAL=romforge.1 -DOUTPUT=ROMFORGE.TXT -P guide.cmake
execute_process(
  COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u -rLL=78n -rHY=0 ${MANUAL}
  OUTPUT_VARIABLE Text RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "groff could not render ${MANUAL}")
endif()
string(REPLACE "\n" "\r\n" Text "${Text}")
file(WRITE ${OUTPUT} "${Text}")

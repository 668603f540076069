# Turns a readable UTF-8 language table (LF lines) into the stored form:
# GBK bytes, CR LF line ends, no line end after the last line.
# Usage: cmake -DIN=<utf8 file> -DOUT=<gbk file> -DICONV=<iconv> -P MakeLanguageTable.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REGEX REPLACE "\n+$" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}.utf8" "${text}")
execute_process(COMMAND "${ICONV}" -f UTF-8 -t GBK "${OUT}.utf8"
                OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(REMOVE "${OUT}.utf8")
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "cannot convert ${IN} to GBK: ${err}")
endif()

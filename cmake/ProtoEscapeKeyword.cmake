# Run as a script after protoc: a package segment that is a C++ keyword (protoc writes it as it
# stands) becomes the keyword with "_" appended in the generated C++ namespaces. The descriptor
# keeps the package's own name, so full names and operation names stay as declared.
#   cmake -DWORD=template -DHEADER=a.pb.h -DSOURCE=a.pb.cc -P ProtoEscapeKeyword.cmake
foreach(file ${HEADER} ${SOURCE})
  file(READ ${file} text)
  string(REPLACE "namespace ${WORD} {" "namespace ${WORD}_ {" text "${text}")
  string(REPLACE "// namespace ${WORD}\n" "// namespace ${WORD}_\n" text "${text}")
  string(REPLACE "::${WORD}::" "::${WORD}_::" text "${text}")
  file(WRITE ${file} "${text}")
endforeach()

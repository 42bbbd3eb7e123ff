# Writes the run-time support of compiled bindings as a C++ string, for zu-zmlc to
# copy into the units it generates.   cmake -DIN=zmlcruntime.h -DOUT=... -P this
file(READ ${IN} text)
file(WRITE ${OUT} "// Generated from zmlcruntime.h. Do not edit.\n#pragma once\n\n"
  "constexpr const char kRuntimeText[] = R\"ZMLCRT(${text})ZMLCRT\";\n")

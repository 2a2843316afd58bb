# drifter_embed_file(INPUT OUTPUT SYMBOL): writes OUTPUT, a C++ source that defines the bytes
# of the file INPUT as `const unsigned char SYMBOL[]` and its size as `SYMBOL_SIZE`, so that a
# program carries an image file inside itself. Made at configure time; a change of INPUT
# configures anew.
function(drifter_embed_file input output symbol)
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
  file(CONFIGURE OUTPUT ${output} CONTENT
"// Made by the build from ${input}; not to be edited.
#include <cstddef>

extern const unsigned char ${symbol}[] = {
    ${bytes}
};
extern const std::size_t ${symbol}_SIZE = ${size};
" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
endfunction()

# Turns a gzip'd PSF console font into a C++ source that holds its bytes, so
# that the program needs no font file at run time (nor a browser any).
#   cmake -DGZIP=... -DFONT=font.psf.gz -DOUT=font_data.cpp -P embed_font.cmake
execute_process(
  COMMAND ${GZIP} -dc ${FONT}
  OUTPUT_FILE ${OUT}.psf
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not unpack the console font ${FONT}")
endif()
file(READ ${OUT}.psf hex HEX)
file(REMOVE ${OUT}.psf)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  " bytes "${bytes}")
get_filename_component(name ${FONT} NAME)
file(WRITE ${OUT}.new
"// Made at build time from ${name}; do not edit.
#include \"pc/text_screen.h\"

namespace fl {

namespace {
const uint8_t kFontBytes[${size}] = {
  ${bytes}
};
}  // namespace

std::span<const uint8_t> BuiltInFontBytes() { return kFontBytes; }

}  // namespace fl
")
file(RENAME ${OUT}.new ${OUT})

// The OGG Vorbis decoder, compiled into the engine from Debian's stb header (libstb-dev), so the
// game needs no decoder library at run time.
#include <stb_vorbis.h>

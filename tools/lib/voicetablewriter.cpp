/*
 * Writes a tag, the line count and then the lines back to back; their length varies with the mouth
 * values, so a reader must walk them in order.
 */
#include "tools/lib/voicetablewriter.h"

#include "tools/lib/bytewriter.h"

std::vector<uint8_t> voiceTableFile(const std::vector<VoiceTableLine>& lines) {
    ByteWriter w;
    w.text("VLNT");
    w.u32(uint32_t(lines.size()));
    for (const VoiceTableLine& l : lines) {
        w.u8(l.category);
        std::string name = l.fileName.substr(0, 8);
        name.resize(8, '\0');
        w.text(name);
        w.u8(uint8_t(l.mouth.size()));
        w.raw(l.mouth.data(), l.mouth.size());
    }
    return w.bytes();
}

#include "cli/TagReading.h"

#include <fileref.h>
#include <tag.h>

namespace korimba::cli {

FileTags read_file_tags(const std::string& path) {
    FileTags tags;
    // Fast: the length from the headers, without a scan of the whole stream.
    const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Fast);
    if (file.isNull()) return tags;
    if (const TagLib::Tag* tag = file.tag()) {
        tags.artist = tag->artist().to8Bit(true);
        tags.title = tag->title().to8Bit(true);
    }
    if (const TagLib::AudioProperties* properties = file.audioProperties()) {
        const int milliseconds = properties->lengthInMilliseconds();
        // Nothing known reads as 0; a file shorter than half a second is rare.
        if (milliseconds > 0) tags.seconds = (milliseconds + 500) / 1000;
    }
    return tags;
}

}  // namespace korimba::cli

// The icon reader: icon file names to QPixmaps with their IconId.
#include "RES_ICON_Reader.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// One handle per icon name for the whole process, so rows share it. There are a handful
// of names: a short list compared with strcmp costs less than hashing a new string.
std::vector<std::pair<std::string, QPixmap>>& icons() {
    static std::vector<std::pair<std::string, QPixmap>> cache;
    return cache;
}

// The system icons the program asks for, by file name; the only place the names are read.
IconId idOf(const char* name) {
    static const struct {
        const char* name;
        IconId id;
    } kKnown[] = {
        {"fm_folder_small.bmp", IconId::Folder},
        {"gen_back_to_arrw_small.bmp", IconId::Back},
        {"msg_unsupport_file_type_small.bmp", IconId::File},
    };
    for (const auto& k : kKnown)
        if (std::strcmp(k.name, name) == 0) return k.id;
    return IconId::None;
}

}  // namespace

RES_ICON_Reader::RES_ICON_Reader() = default;
RES_ICON_Reader::~RES_ICON_Reader() = default;

QPixmap RES_ICON_Reader::getIcon(const char* name, bool) {
    if (!name) return QPixmap();
    auto& cache = icons();
    for (const auto& entry : cache)
        if (std::strcmp(entry.first.c_str(), name) == 0) return entry.second;
    cache.emplace_back(name, QPixmap(QString::fromLatin1(name), idOf(name)));
    return cache.back().second;
}

#pragma once

#include <map>
#include <string>

namespace lexaro {

// The pictures a job has put into the package, so that a picture used on
// many pages is stored once: its media file and relationship by source key.
class PictureStore {
public:
    struct Entry {
        std::string mediaName;
        std::string relationshipId;
    };

    const Entry* find(const std::string& key) const {
        if (key.empty()) return nullptr;
        const auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : &it->second;
    }
    void add(const std::string& key, const Entry& entry) {
        if (!key.empty()) entries_.emplace(key, entry);
    }

private:
    std::map<std::string, Entry> entries_;
};

}  // namespace lexaro

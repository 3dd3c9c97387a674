// The reader interface over one stream, which it owns: read_asset makes a fresh asset, fills it and
// hands it out only when the whole read succeeded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/rendering/pod/stream.h"

namespace pvr::assets {

template <class Asset>
class AssetReader {
public:
    explicit AssetReader(std::unique_ptr<Stream> stream) : _stream(std::move(stream)) {}
    virtual ~AssetReader() = default;
    AssetReader(const AssetReader&) = delete;
    AssetReader& operator=(const AssetReader&) = delete;

    // Empty when the stream cannot be opened or read, or holds no whole asset.
    std::shared_ptr<Asset> read_asset() {
        auto asset = std::make_shared<Asset>();
        if (!_stream) return nullptr;
        if (!_stream->is_open() && !_stream->open()) return nullptr;
        if (!_stream->is_readable() || !read_next_asset(*asset)) return nullptr;
        return asset;
    }

    virtual bool has_assets_left() const { return _has_assets_left; }
    virtual bool can_have_multiple_assets() const = 0;
    virtual std::vector<std::string> get_supported_extensions() const = 0;
    virtual std::string get_reader_name() const = 0;
    virtual std::string get_reader_version() const = 0;
    virtual bool read_next_asset(Asset& asset) = 0;
    virtual bool is_supported_file(Stream& stream) = 0;

protected:
    std::unique_ptr<Stream> _stream;
    bool _has_assets_left = true;
};

}  // namespace pvr::assets

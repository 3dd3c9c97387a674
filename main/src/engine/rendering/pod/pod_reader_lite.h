// Reads a model file (blocks of an identifier, a length and content, the version block
// "AB.POD.2.0" and one scene block) into a PODModel: what the engine draws and animates. Cameras are
// skipped. A model whose indices leave their arrays is refused, so its users can follow them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/rendering/pod/asset_reader.h"
#include "engine/rendering/pod/pod_model.h"

namespace pvr::assets {

class PODReaderLite final : public AssetReader<PODModel> {
public:
    explicit PODReaderLite(std::unique_ptr<Stream> stream) : AssetReader(std::move(stream)) {}

    bool can_have_multiple_assets() const override { return false; }
    std::vector<std::string> get_supported_extensions() const override { return {"pvr"}; }
    std::string get_reader_name() const override { return "POD assets::Model Reader"; }
    std::string get_reader_version() const override { return "1.0.0"; }
    bool read_next_asset(PODModel& model) override;
    // Walks top-level blocks from the current position to the version block; does not rewind.
    bool is_supported_file(Stream& stream) override;
};

}  // namespace pvr::assets

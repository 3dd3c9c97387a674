// Downloads that scripts and the scene loader ask the platform for. The engine transfers nothing
// itself: it sends the request as bridge message 5001 and routes the platform's progress (5002) and
// result (5003) messages back to the caller's callbacks under the request id.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ae {

class MapData;

struct DownloadRequest {
    std::string res_path;
    // Called once with the platform's result code, -1 when the result carried none.
    std::function<void(int)> on_result;
    // May be empty, and then the platform is told no progress is wanted.
    std::function<void(int)> on_progress;
};

enum DownloadMessage : int {
    DOWNLOAD_MSG_REQUEST = 5001,
    DOWNLOAD_MSG_PROGRESS = 5002,
    DOWNLOAD_MSG_RESULT = 5003,
};

void start_download_request(const std::string& res_path, std::function<void(int)> on_result,
                            std::function<void(int)> on_progress);
// The same under an id the caller chooses, which the platform knows (a batch of scene nodes asks
// for "batch<N>"); 5001 then carries no "res_path". Several requests may wait under one id: the
// platform's replies reach each. Returns the ticket that withdraws this request alone.
uint64_t start_download_request_with_id(const std::string& request_id, std::function<void(int)> on_result,
                                        std::function<void(int)> on_progress);
// Drops the request of that ticket without calling it back; once no request is left, stops
// listening for replies. Other requests, under the same id or another, keep theirs.
void withdraw_download_request(uint64_t ticket);
// The bridge handler of the progress and result messages; other types and unknown ids are ignored.
void on_download_message(int type, int msg_id, const MapData& payload);
// Drops every pending request without calling it back and stops listening for replies.
void clear_download_requests();

}  // namespace ae

local media = scene:node_with_name('ground'):get_media_controller()
for i = 1, 2000 do media:create_media_session('audio', 'a.mp3', {}) end

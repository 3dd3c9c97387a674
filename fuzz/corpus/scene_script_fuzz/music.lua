local player = ae.ARMusicPlayer:get_instance()
print(player:play_music("a.mp3", "loud"), player:play_music("https://x.test/b.mp3", {is_remote = 1, repeat_count = 2147483648, delay = -1e300}))
player:pause() player:pause() player:resume() player:resume() player:stop() player:stop() player:pause(true)
print(player:play_music("a.mp3"), ae.ARMusicPlayer.stop(nil), player:get_instance(), ae.ARMusicPlayer.get_instance())

local box = scene:node_with_name("box")
local config = ae.ActionPriorityConfig() config.forward_logic = 3
local id, path = box:play_audio("a.mp3")
box:play_audio(config, "b.mp3", 2, 7.5, 1, 100) box:play_audio(nil)
box:play_texture_video("v.mp4") box:play_frame_animation(0, 0.5)
local move = ae.TranslateMotionParam() move._dst_xyz = "1,0,0" move._duration = 10
local turn = ae.RotateMotionParam() turn._axis_xyz = "0,1,0"
local grow = ae.ScaleMotionParam() grow._dst_xyz = "2,2,2"
local all = box:play_rigid_anim(move, turn, grow, config, config, config)
box:play_pod_animation_all(1, true, 5) box:play_pod_animation_all(1, 2^40, 10, 20)
local clip = ae.AnimationParam() clip._name = "fly" box:play_pod_animation_all(clip, config)
box:pause_action(id) box:resume_action(id) box:set_action_completion_handler(all, -1) box:stop_action(id)
print(box:get_audio_play_info(id), box:get_video_play_info(-1))
box:set_virtual_color(1, 0, 0, 1, true) box:set_hud_position(540, 960, false)
box:set_rotate_angle_limit(7, 0/0, 1e40) box:attach_hud_to_node(box, 1, 2, 3, 0, 0, 1) box:remove_hud_attach()
box:refresh_texture("video_texture") box:get_bounding_box()
box:set_sub_mesh_visible(false, "wheel") box:get_sub_mesh_visible()
print(box:get_sub_mesh_material("paint", "wheel"), box:get_material(), box:get_material("paint"))
print(box:add_component_to_entity(2.7), box:add_component_to_entity(-1), box:add_component_to_entity(99))
box:set_all_component_default_material(true) box:set_component_default_material(7, false)
box:replace_texture("a.png", "b", true, true) box:replace_texture_with_id(-5)
print(box:get_texture_id("uWebViewTexture"), box:update_webview_texture(3))
print(scene:project(1, 2, 3).x, scene:unproject(0, 0, 1e30).y)
function after_frame() box:play_audio("late.mp3") end

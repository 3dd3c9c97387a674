local p = std.vector_ae__ARVec3_() p:push_back(ae.ARVec3(0, 0, 0)) p:push_back(ae.ARVec3(0, 0/0, 2))
ae.ARUtils:build_mesh_from_bezier("box", p, -1, true, false, -1, 0/0, 1e9, 7, false, 0)
ae.ARUtils:build_mesh_from_bezier("nope", p, 1) ae.ARUtils:build_mesh_from_bezier("lid", {}, 1)
for i = 1, 1e6 do p:push_back(ae.ARVec3(i, i % 3, 0)) end ae.ARUtils:build_mesh_from_bezier("box", p, 1e30, false, true, 1e9)
print(ae.ARUtils:gen_texture_flag("GL_LINEAR", "", nil, "GL_REPEAT"), ae.ARUtils.gen_texture_flag(nil, 1, 2, 3, 4))
print(scene:set_offscreen_guidance_target("lid"), scene:set_offscreen_guidance_target(""), ae.ARScene.set_offscreen_guidance_target(nil, "box"))
scene:set_show_offscreen_guidance(true) scene:remove_node_by_name("__offscreen_guidance_entity__") scene:set_show_offscreen_guidance(false)
scene:set_show_offscreen_guidance(true) scene:remove_node_by_name("lid") function after_frame() scene:set_show_offscreen_guidance(true) end

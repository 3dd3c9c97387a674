precision mediump float;

uniform vec4 u_silhouette_color;

out vec4 o_color;

void main() { o_color = u_silhouette_color; }

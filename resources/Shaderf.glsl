// Fragment stage of the video views: YUV to RGB with the BT.601 matrix for
// video range (three planes, or Y with interleaved U and V whose V rides in
// the alpha channel), RGBA pictures as they are, the loading picture with
// its alpha; the background pass paints black. A bounds width, when set,
// frames the picture with black side bars of that share of the width.
// Built with FIXED_PASS defined, the three types are constants of one pass
// and the compiler keeps only that pass's branch.
precision mediump float;

varying vec2 texCoord;
varying float fullQuad;

uniform sampler2D SamplerY;
uniform sampler2D SamplerU;
uniform sampler2D SamplerV;
uniform sampler2D SamplerA;
#ifdef FIXED_PASS
const int drawType = FIXED_DRAW_TYPE;
const int displayType = FIXED_DISPLAY_TYPE;
const int yuvType = FIXED_YUV_TYPE;
#else
uniform int drawType;
uniform int displayType;
uniform int yuvType;
#endif
uniform float layerBoundsWidth;

void main() {
  if (drawType == 1) {
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  if (displayType == 2) {
    if (!(all(greaterThanEqual(texCoord, vec2(0.0))) && all(lessThanEqual(texCoord, vec2(1.0))))) {
      discard;
    }
    gl_FragColor = texture2D(SamplerA, texCoord);
    return;
  }
  if (fullQuad < 0.5 && layerBoundsWidth > 0.0 &&
      (texCoord.x < layerBoundsWidth * 0.5 || texCoord.x > 1.0 - layerBoundsWidth * 0.5)) {
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  if (displayType == 1) {
    gl_FragColor = texture2D(SamplerY, texCoord);
    return;
  }
  float y = texture2D(SamplerY, texCoord).r;
  float u;
  float v;
  if (yuvType == 0) {
    u = texture2D(SamplerU, texCoord).r;
    v = texture2D(SamplerV, texCoord).r;
  } else {
    vec4 uv = texture2D(SamplerU, texCoord);
    u = uv.r;
    v = uv.a;
  }
  y = 1.164 * (y - 0.0627);
  u = u - 0.5;
  v = v - 0.5;
  gl_FragColor = vec4(clamp(vec3(y + 1.596 * v, y - 0.392 * u - 0.813 * v, y + 2.017 * u), 0.0, 1.0), 1.0);
}

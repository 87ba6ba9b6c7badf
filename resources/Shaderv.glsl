// Vertex stage of the video views: the three rotations on the position and
// the texture coordinate turned about the texture's centre; the loading
// picture is scaled into the middle of the view.
attribute vec4 position;
attribute vec2 textureCoordinate;

uniform mat4 rotateXMatrix;
uniform mat4 rotateYMatrix;
uniform mat4 rotateZMatrix;
uniform mat2 textureRotateMatrix;
uniform mat2 textureScaleMatrix;
uniform mat2 textureBoundsMatrix;
uniform float boundsCoordX;
uniform float boundsCoordY;
uniform int vertexDrawType;
uniform mediump int displayType;

varying vec2 texCoord;
varying float fullQuad;

void main() {
  gl_Position = rotateZMatrix * rotateYMatrix * rotateXMatrix * position;
  gl_Position.xy += vec2(boundsCoordX, boundsCoordY);
  vec2 t = textureRotateMatrix * (textureCoordinate - vec2(0.5)) + vec2(0.5);
  if (displayType == 2) {
    t = textureScaleMatrix * (t - vec2(textureBoundsMatrix[0][0], textureBoundsMatrix[1][0]));
  }
  texCoord = t;
  fullQuad = vertexDrawType == 1 ? 1.0 : 0.0;
}

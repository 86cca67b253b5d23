/*
 * Builds the matrices and vector results that place and project 3D points. Each public function
 * writes its result through out and returns that same pointer, so calls can be nested. The
 * translation, scaling, rotation and look-at builders start from the identity and overwrite only
 * the cells they need, while the projection starts from zeros.
 */
#include "platform/d3d8/d3dx8math.h"

#include <cmath>

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX();
  out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  // Collected in a local because out may be a or b; writing in place would overwrite cells that
  // later sums still read.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                  a->m[i][3] * b->m[3][j];
  *out = r;
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  D3DXMatrixIdentity(out);
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  D3DXMatrixIdentity(out);
  float c = std::cos(angle), s = std::sin(angle);
  // A quarter turn gives c = 0, s = 1, so (0, 1, 0) becomes (0, 0, 1).
  out->_22 = c;
  out->_23 = s;
  out->_32 = -s;
  out->_33 = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  D3DXMatrixIdentity(out);
  float c = std::cos(angle), s = std::sin(angle);
  out->_11 = c;
  // The minus sits above the diagonal here, unlike X and Z: a quarter turn takes +z to +x.
  out->_13 = -s;
  out->_31 = s;
  out->_33 = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  D3DXMatrixIdentity(out);
  float c = std::cos(angle), s = std::sin(angle);
  out->_11 = c;
  out->_12 = s;
  out->_21 = -s;
  out->_22 = c;
  return out;
}

static D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
static float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  float len = std::sqrt(Dot(*v, *v));
  if (len == 0.0f) {
    *out = D3DXVECTOR3(0, 0, 0);
  } else {
    *out = D3DXVECTOR3(v->x / len, v->y / len, v->z / len);
  }
  return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 zaxis(at->x - eye->x, at->y - eye->y, at->z - eye->z);
  D3DXVec3Normalize(&zaxis, &zaxis);
  // If up is parallel to the view direction this is zero and stays zero, leaving the x and y
  // columns empty.
  D3DXVECTOR3 xaxis = Cross(*up, zaxis);
  D3DXVec3Normalize(&xaxis, &xaxis);
  D3DXVECTOR3 yaxis = Cross(zaxis, xaxis);
  D3DXMatrixIdentity(out);
  out->_11 = xaxis.x;
  out->_12 = yaxis.x;
  out->_13 = zaxis.x;
  out->_21 = xaxis.y;
  out->_22 = yaxis.y;
  out->_23 = zaxis.y;
  out->_31 = xaxis.z;
  out->_32 = yaxis.z;
  out->_33 = zaxis.z;
  // Moves the eye to the origin: with eye (0, 0, -5) looking at (0, 0, 0), _43 is 5, so the target
  // lands at depth 5.
  out->_41 = -Dot(xaxis, *eye);
  out->_42 = -Dot(yaxis, *eye);
  out->_43 = -Dot(zaxis, *eye);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                       float zf) {
  float yscale = 1.0f / std::tan(fovy / 2.0f);
  float xscale = yscale / aspect;
  *out = D3DXMATRIX();
  out->_11 = xscale;
  out->_22 = yscale;
  // With _43 this maps zn to depth 0 and zf to 1 after the divide by w: for zn = 1, zf = 5, z = 5
  // gives (6.25 - 1.25) / 5 = 1.
  out->_33 = zf / (zf - zn);
  out->_34 = 1.0f;
  out->_43 = -zn * zf / (zf - zn);
  return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
  float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
  float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
  float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
  // A zero w leaves the coordinates undivided.
  if (w == 0.0f) w = 1.0f;
  *out = D3DXVECTOR3(x / w, y / w, z / w);
  return out;
}

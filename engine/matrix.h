#pragma once
// 4x4 matrix routines of the model drawer. Matrices are for row vectors, so every routine
// appends its transform: M := M x T applies M first, then T. Angles are in radians.
#include "platform/d3d8/d3dx8math.h"

// M := identity.
void MatrixIdentity(D3DXMATRIX& m);
// M := M x rotation about X (Y, Z) by angle.
void MatrixRotateX(D3DXMATRIX& m, float angle);
void MatrixRotateY(D3DXMATRIX& m, float angle);
void MatrixRotateZ(D3DXMATRIX& m, float angle);
// M := M x RotX(ax) x RotY(ay) x RotZ(az).
void MatrixRotate(D3DXMATRIX& m, float ax, float ay, float az);
// M := M x translation by (x, y, z).
void MatrixTranslate(D3DXMATRIX& m, float x, float y, float z);
// M := M x uniform scaling by s.
void MatrixScale(D3DXMATRIX& m, float s);
// M := M x N.
void MatrixMultiply(D3DXMATRIX& m, const D3DXMATRIX& n);

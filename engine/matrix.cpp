/*
 * Wraps the D3DX matrix functions so that each call appends one transform to m in place. D3DX
 * accepts the same matrix as input and output, so the products need no copy.
 */
#include "engine/matrix.h"

void MatrixIdentity(D3DXMATRIX& m) { D3DXMatrixIdentity(&m); }

void MatrixRotateX(D3DXMATRIX& m, float angle) {
  D3DXMATRIX r;
  D3DXMatrixRotationX(&r, angle);
  D3DXMatrixMultiply(&m, &m, &r);
}

void MatrixRotateY(D3DXMATRIX& m, float angle) {
  D3DXMATRIX r;
  D3DXMatrixRotationY(&r, angle);
  D3DXMatrixMultiply(&m, &m, &r);
}

void MatrixRotateZ(D3DXMATRIX& m, float angle) {
  D3DXMATRIX r;
  D3DXMatrixRotationZ(&r, angle);
  D3DXMatrixMultiply(&m, &m, &r);
}

// Order matters: with ax and ay both a quarter turn, (0,1,0) goes to (0,0,1) and then (1,0,0).
void MatrixRotate(D3DXMATRIX& m, float ax, float ay, float az) {
  MatrixRotateX(m, ax);
  MatrixRotateY(m, ay);
  MatrixRotateZ(m, az);
}

void MatrixTranslate(D3DXMATRIX& m, float x, float y, float z) {
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, x, y, z);
  D3DXMatrixMultiply(&m, &m, &t);
}

void MatrixScale(D3DXMATRIX& m, float s) {
  D3DXMATRIX t;
  D3DXMatrixScaling(&t, s, s, s);
  D3DXMatrixMultiply(&m, &m, &t);
}

void MatrixMultiply(D3DXMATRIX& m, const D3DXMATRIX& n) { D3DXMatrixMultiply(&m, &m, &n); }

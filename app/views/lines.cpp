// One-colour drawing every view shares: a 0xRRGGBB colour as the GL colour and
// a line segment drawn with lighting off.
#include "lines.h"

#include "support/gfx_opengl/gl.h"

void set_colour(int colour) {
    glColor3ub(static_cast<GLubyte>(colour >> 16), static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour));
}

void draw_coloured_line(double x1, double y1, double x2, double y2, int colour) {
    GLboolean lit = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    set_colour(colour);
    glBegin(GL_LINES);
    glVertex2d(x1, y1);
    glVertex2d(x2, y2);
    glEnd();
    if (lit) glEnable(GL_LIGHTING);
}

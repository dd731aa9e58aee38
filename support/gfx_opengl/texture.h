// Texture upload convention and mipmap chains.
#pragma once

void generate_mipmaps(unsigned target);

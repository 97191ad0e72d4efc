#include "Pictures.h"

namespace lexaro {

void PrepareGraphics(std::vector<PageGraphic>&) {}

void RegisterPictures(std::vector<PageGraphic>&, int, const std::string&) {}

void EmitPageGraphics(const std::vector<PageGraphic>&, XmlWriter&) {}

}  // namespace lexaro

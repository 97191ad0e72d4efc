#include "PageEmission.h"

namespace lexaro {

void EmitPage(LayoutState&, int, std::vector<CharRecord>&, XmlWriter&, std::vector<PageGraphic>&) {}

}  // namespace lexaro

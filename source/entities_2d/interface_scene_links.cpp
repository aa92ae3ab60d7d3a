/*
 * Keeps the one pointer through which menu entities reach the scenes; it is null until set and
 * never deleted here.
 */
#include "entities_2d/interface_scene_links.h"

namespace
{

Vantorra::InterfaceSceneLinksInterface* theSceneLinks = nullptr;

} // namespace

void Vantorra::SetInterfaceSceneLinks(InterfaceSceneLinksInterface* links)
{
    theSceneLinks = links;
}

Vantorra::InterfaceSceneLinksInterface* Vantorra::GetInterfaceSceneLinks()
{
    return theSceneLinks;
}

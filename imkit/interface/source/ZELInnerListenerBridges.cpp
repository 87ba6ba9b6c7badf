#include "imkit/interface/source/ZELInnerListenerBridges.h"

// Member updates and tips become public records with the group tips
// element; until it exists they reach no listener.
void ZELInnerGroupUpdateCallback::OnMembersUpdate(const imcore::GroupTipsElem&) {}

void ZELInnerGroupTipsEventCallback::OnGroupTipsEvent(const imcore::GroupTipsElem&) {}

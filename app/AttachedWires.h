// The wires attached to an object that moves (a CAM, an IO cell): their ends
// on the object are prepared for the move, follow it while it moves, and are
// finished when it has landed. The drop of a move and the end of an edit
// state use them.
//
// "Attached" means: a wire of the sheet with an end owned by the object
// (optionally only the ends on chip-pin contacts, types 20 to 32).
#pragma once

class Drawable;
class SchematicSheet;

// CompoundWire::PrepareEndDrag on every attached end.
void PrepareAttachedWires(SchematicSheet& sheet, Drawable* object, bool chipPinOnly);
// The obstacle list rebuilt and CompoundWire::DragEnd on every attached end.
void FollowAttachedWires(SchematicSheet& sheet, Drawable* object, bool chipPinOnly);
// Every attached wire shown normally again. With chipPinOnly only the ends on
// chip pins end their drag. Otherwise a wire that does not belong to the
// object's chip (or every wire when the object has no chip) is deleted (with
// the wire nodes it leaves), the others end their drag (findPartner as
// CompoundWire::EndEndDrag takes it).
void FinishAttachedWires(SchematicSheet& sheet, Drawable* object, bool findPartner,
                         bool chipPinOnly);

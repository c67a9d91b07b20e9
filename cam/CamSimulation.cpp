// The CAM's side of a simulation run: the contact checks before a run.
#include "cam/CAMg.h"
#include "circuit/Contact.h"

int CAMg::CheckContacts(chip* c) {
    int ok = 1;
    for (const auto& contact : contactList)
        if (!contact->CheckConnections(c)) {
            AppendMessageText(contact->GetCheckText());
            ok = 0;
        }
    return ok;
}

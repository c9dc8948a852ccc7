/*
 * Maps a database error to an answer: Busy invites a retry, Internal doesn't.
 */
#include "backend/Writer.h"

namespace Star::Backend {

Reply FailedReply(const Db::Error& error) {
    return error.IsBusy() ? Reply::Refuse(Code::Busy, "the service is busy, try again") : Reply::Refuse(Code::Internal, "internal error");
}

} // namespace Star::Backend

#pragma once
// Which threads answer a request its connection thread does not run in its round of reads: a
// write, a procedure call, a sign-in with its password hash, a file or a function may take long,
// and the connection thread serves many other clients meanwhile.

#include "http_server.h"

namespace localbase {

// Callers with only the publishable key get threads of their own, so that however many slow
// calls they start, members' requests still find a free one. The role is read from the token
// without checking its signature: it only picks the threads, and the handler checks the token.
AnswerLane answerLane(const HttpRequest &req);

} // namespace localbase

// Lets a test make a coming thread start of the toolkit fail. The test
// executable is linked with --wrap=pthread_create, so the toolkit's calls of
// pthread_create pass through here.
#pragma once

// The next `succeeding` starts work, the one after fails with EAGAIN; later
// starts work again.
void failThreadStartAfter(int succeeding);

// Removes a pending failure.
void clearThreadStartFailure();

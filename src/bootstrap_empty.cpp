// TEMPORARY: keeps a library without sources buildable during bootstrap.

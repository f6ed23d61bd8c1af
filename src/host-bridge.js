// Bridge between the page and the host's commands (placeholder until the host commands land).

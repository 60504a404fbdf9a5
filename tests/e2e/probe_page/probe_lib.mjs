export const kGreeting = 'module loaded';
